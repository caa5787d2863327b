// The notices of the kitchen display and the cashier board carry a colour emoji as their icon.
// Without a colour emoji font on the machine the icon draws as an empty box, so each notice is
// raised for real and its icon is checked as the page draws it.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';
import { makeVenue, sendBill, staff } from './checkout-venue.mjs';

let browser;
let waiter;
let venue;

before(async () => {
  browser = await launchBrowser();
  const admin = await staff(baseUrl, accounts.admin);
  waiter = await staff(baseUrl, accounts.waiter);
  venue = await makeVenue(admin, 'Bildirim Testi', 2);
});
after(async () => {
  await browser?.close();
});

const notices = [
  {
    screen: 'kitchen display',
    role: 'kitchen',
    path: '/kitchen',
    channel: 'public:order_items',
    text: 'Yeni bir Kitchen siparişi/güncellemesi geldi!',
    icon: '🔔',
  },
  {
    screen: 'cashier board',
    role: 'cashier',
    path: '/cashier',
    channel: 'public:orders:cashier',
    text: 'Yeni bir adisyon açıldı!',
    icon: '💰',
  },
];

/** Pixels far from grey: the card behind the icon is only faintly tinted, an empty box is plain. */
function colouredPixels(rgba) {
  let count = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i + 3] > 0 && Math.max(rgba[i], rgba[i + 1], rgba[i + 2]) - Math.min(rgba[i], rgba[i + 1], rgba[i + 2]) >= 64) {
      count += 1;
    }
  }
  return count;
}

describe('notice icons', () => {
  notices.forEach(({ screen, role, path, channel, text, icon }, index) => {
    it(`the ${screen}'s notice draws its ${icon} in colour`, async () => {
      const { context, page } = await newPage(browser, { locale: 'tr-TR' });
      try {
        await signInAs(page, role);
        const joined = new Promise((resolve) => {
          page.on('websocket', (socket) =>
            socket.on('framereceived', ({ payload }) => {
              if (String(payload).includes(`"realtime:${channel}"`) && String(payload).includes('"ok"')) resolve();
            }),
          );
        });
        await page.goto(`${baseUrl}${path}`);
        await joined;
        await sendBill(waiter, venue, venue.tableIds[index]);

        const notice = page.getByRole('status').filter({ hasText: text }).first().locator('xpath=..');
        const glyph = notice.getByText(icon, { exact: true });
        await glyph.waitFor();
        // Under the pointer the notice stays; its entrance has to end before it is looked at.
        await notice.hover();
        await notice.evaluate((element) => Promise.all(element.getAnimations({ subtree: true }).map((a) => a.finished)));

        // The icon's own font on a canvas, beside a code point no font has: the missing-glyph box.
        const likeMissing = await glyph.evaluate((element, missing) => {
          const style = getComputedStyle(element);
          const draw = (chars) => {
            const canvas = document.createElement('canvas');
            canvas.width = 96;
            canvas.height = 96;
            const context2d = canvas.getContext('2d');
            context2d.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
            context2d.textBaseline = 'top';
            context2d.fillText(chars, 8, 8);
            return canvas.toDataURL();
          };
          return draw(element.textContent) === draw(missing);
        }, String.fromCodePoint(0x10fffd));
        assert.equal(likeMissing, false, `${icon} draws as the missing-glyph box`);

        // The notice as drawn on the screen.
        const shot = (await glyph.screenshot()).toString('base64');
        const pixels = await page.evaluate(async (png) => {
          const image = new Image();
          image.src = `data:image/png;base64,${png}`;
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = image.width;
          canvas.height = image.height;
          const context2d = canvas.getContext('2d');
          context2d.drawImage(image, 0, 0);
          return Array.from(context2d.getImageData(0, 0, image.width, image.height).data);
        }, shot);
        const area = pixels.length / 4;
        assert.ok(colouredPixels(pixels) >= area / 10, `${icon} on the ${screen} shows no colour`);
      } finally {
        await context.close();
      }
    });
  });
});
