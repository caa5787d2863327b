// Inside the desktop program, an amount typed on the keyboard as "90,50" is taken as 90.50: the
// keys reach the web view's payment field from outside, and the bill closes with that payment.
//   node number-typing.test.mjs <probe> <local service binary> <ui project folder>
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { test } from "node:test";
import { promisify } from "node:util";
import { readAccounts, staff } from "../e2e/checkout-venue.mjs";
import { desktopSession, localServiceSession, openCheckoutLines, pageHelpers, runProgram, signInLines } from "./harness.mjs";

const run = promisify(execFile);
const [probe, serviceBinary, uiFolder] = process.argv.slice(2);
const ready = existsSync(serviceBinary ?? "") && existsSync(`${uiFolder}/node_modules`);
const session = desktopSession();
const service = ready ? localServiceSession(session, serviceBinary, uiFolder) : {};

// A bill of one line at 90.50, sent by the waiter.
async function billOf9050(accounts) {
  const [admin, waiter] = await Promise.all(["admin", "waiter"].map((role) => staff(service.url, accounts[role])));
  const [area] = await admin.rest("POST", "areas", { name: "Klavye Alanı", type: "Restaurant", sort_order: 90 });
  const [table] = await admin.rest("POST", "tables", { area_id: area.id, name: "Klavye 1", capacity: 2, type: "Table", status: "Empty" });
  const [product] = await admin.rest("POST", "products", { name: "Klavye Tabağı", price: 90.5, tax_rate: 10, department: "Direct", track_stock: false });
  const { ok, answer } = await waiter.rpc("send_order", {
    p_table_id: table.id,
    p_source: "desktop",
    p_customer_id: null,
    p_items: [{ product_id: product.id, quantity: 1, unit_price: 90.5, notes: "" }],
  });
  assert.ok(ok, JSON.stringify(answer));
  return { admin, orderId: answer };
}

// Signs in, opens the checkout and focuses the amount field; once the typed text stands there,
// takes it in cash and closes the bill, after the script has answered.
const script = (accounts, orderId) => `${pageHelpers}
${signInLines(accounts.cashier)}
${openCheckoutLines(orderId)}
await until(() => document.querySelector('[aria-label="Tutar"]') && button("Nakit"));
const amount = document.querySelector('[aria-label="Tutar"]');
amount.focus();
(async () => {
  await until(() => amount.value === "90,50");
  button("Nakit").click();
  await until(() => !button("Hesabı Kapat")?.disabled);
  button("Hesabı Kapat").click();
})();
return { focused: document.activeElement === amount };
`;

// Types into the program's window once its script has focused the field.
async function typeIntoWindow(display, text) {
  const env = { ...process.env, DISPLAY: display };
  const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "Tarvik Digital POS"], { env });
  const window = stdout.trim().split("\n")[0];
  await run("xdotool", ["windowfocus", "--sync", window], { env });
  await run("xdotool", ["type", "--delay", "60", text], { env });
}

async function closedWith(admin, orderId) {
  for (let i = 0; i < 100; i++) {
    const [order] = await admin.rest("GET", `orders?select=status&id=eq.${orderId}`);
    if (order.status === "Closed") break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return admin.rest("GET", `payments?select=method,amount&order_id=eq.${orderId}`);
}

test("an amount typed as 90,50 in the program closes a bill of 90.50", { skip: !ready && "the local service or the interface project is not built" }, async () => {
  const accounts = readAccounts(service.accountsFile);
  const { admin, orderId } = await billOf9050(accounts);
  let payments;
  const result = await runProgram(probe, {
    ...session,
    args: ["--ui-folder", service.dist],
    script: script(accounts, orderId),
    whileOpen: async () => {
      await typeIntoWindow(session.display, "90,50");
      payments = await closedWith(admin, orderId);
    },
  });
  assert.equal(result.code, 0, result.stderr);
  assert.deepEqual(result.result, { ok: true, value: { focused: true } });
  assert.deepEqual(payments, [{ method: "Cash", amount: 90.5 }]);
});
