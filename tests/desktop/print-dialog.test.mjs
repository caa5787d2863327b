// Inside the desktop program, "Kasa Fişi" on a closed bill opens the web view's print dialog for
// the receipt's frame; cancelling it leaves the program working and the frame goes afterwards.
//   node print-dialog.test.mjs <probe> <local service binary> <ui project folder>
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { test } from "node:test";
import { promisify } from "node:util";
import { makeVenue, readAccounts, sendBill, staff } from "../e2e/checkout-venue.mjs";
import { desktopSession, localServiceSession, openCheckoutLines, pageHelpers, runProgram, signInLines } from "./harness.mjs";

const run = promisify(execFile);
const [probe, serviceBinary, uiFolder] = process.argv.slice(2);
const ready = existsSync(serviceBinary ?? "") && existsSync(`${uiFolder}/node_modules`);
const session = desktopSession();
const service = ready ? localServiceSession(session, serviceBinary, uiFolder) : {};

// A bill of 99 sent by the waiter and closed by the cashier, so that its checkout opens closed.
async function closedBill(accounts) {
  const [admin, waiter, cashier] = await Promise.all(["admin", "waiter", "cashier"].map((role) => staff(service.url, accounts[role])));
  const venue = await makeVenue(admin, "Fiş Deneme");
  const orderId = await sendBill(waiter, venue, venue.tableIds[0]);
  const items = await cashier.rest("GET", `order_items?select=id&order_id=eq.${orderId}`);
  const { ok, answer } = await cashier.rpc("close_order", {
    p_order_id: orderId,
    p_discount_percent: 0,
    p_service_charge_percent: 0,
    p_payments: [{ method: "Cash", amount: 99 }],
    p_item_ids: items.map((item) => item.id),
  });
  assert.ok(ok, JSON.stringify(answer));
  return orderId;
}

// Polls the display for the print dialog's window and cancels it with the Escape key once seen.
async function cancelPrintDialog(display, stopped) {
  const env = { ...process.env, DISPLAY: display };
  while (!stopped()) {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Print$"], { env }).catch(() => ({ stdout: "" }));
    const window = stdout.trim().split("\n")[0];
    if (window) {
      await run("xdotool", ["windowfocus", "--sync", window], { env });
      await run("xdotool", ["key", "Escape"], { env });
      return true;
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  return false;
}

const script = (accounts, orderId) => `${pageHelpers}
const link = (text) => [...document.querySelectorAll("a")].find((a) => a.textContent.trim() === text);
${signInLines(accounts.cashier)}
${openCheckoutLines(orderId)}
await until(() => button("Kasa Fişi"));
button("Kasa Fişi").click();
const printFrame = document.querySelector("body > iframe");
const receipt = printFrame?.contentDocument?.body.textContent ?? "";
// The dialog holds this page's script until it is cancelled; then the frame goes on its own.
await until(() => !printFrame?.isConnected);
link("Kasaya Dön").click();
await until(() => [...document.querySelectorAll("h1")].some((h) => h.textContent === "Kasa Paneli"));
return { frameMade: Boolean(printFrame), receiptTitle: receipt.includes("KASA FİŞİ"), frameGone: !document.querySelector("body > iframe"), board: location.pathname };
`;

test("the receipt opens the print dialog, and a cancelled dialog leaves the program working", { skip: !ready && "the local service or the interface project is not built" }, async () => {
  const accounts = readAccounts(service.accountsFile);
  const orderId = await closedBill(accounts);
  let ended = false;
  const program = runProgram(probe, { ...session, args: ["--ui-folder", service.dist], script: script(accounts, orderId) }).finally(() => {
    ended = true;
  });
  const dialogSeen = await cancelPrintDialog(session.display, () => ended);
  const result = await program;
  assert.equal(dialogSeen, true, "no print dialog appeared");
  assert.equal(result.code, 0, result.stderr);
  assert.deepEqual(result.result, { ok: true, value: { frameMade: true, receiptTitle: true, frameGone: true, board: "/cashier" } });
});
