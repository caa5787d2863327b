// Sign-in timings taken inside the page, the same way in every browser and in the desktop
// program. Installed before the page's own scripts, so that the clock (performance.now(), zero at
// navigation) and the watch for the form start with the page.
//   formPainted: navigation to the frame after the one in which the sign-in form first exists
//   signIn(email, password): fills the form, presses the button and resolves with the time to
//     the frame after the one in which the dashboard and its navigation first exist
//   firstContentfulPaint(): the engine's own paint mark, for comparison (null when it has none)
(() => {
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const drawnAt = async (present) => {
    while (!present()) await nextFrame();
    await nextFrame();
    return performance.now();
  };
  const field = (text) => [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === text)?.control;
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const formPresent = () => Boolean(field('E-posta') && field('Şifre') && button('Giriş Yap'));
  const dashboardPresent = () => {
    const refused = document.querySelector('[role="alert"]');
    if (refused) throw new Error(`sign-in refused: ${refused.textContent}`);
    return Boolean(document.querySelector('[data-screen="dashboard"]') && document.querySelector('aside nav'));
  };
  // The page's inputs are controlled: set the value the way typing does, then tell the page.
  const type = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };

  const formPainted = drawnAt(formPresent);
  async function signIn(email, password) {
    await formPainted;
    type(field('E-posta'), email);
    type(field('Şifre'), password);
    await nextFrame();
    const start = performance.now();
    button('Giriş Yap').click();
    return (await drawnAt(dashboardPresent)) - start;
  }
  const firstContentfulPaint = () => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null;
  window.lunaveraSigninTimings = { formPainted, signIn, firstContentfulPaint };
})();
