// Both CSV exports inside the desktop program: the reports page through the save picker and
// `save_csv`, the day-end history through the picker and the file-system text write, twice to two
// files. The picker is the test build's scripted double; the interface is built for a local
// service started for this file, with one paid order and one closed day.
//   node export.test.mjs <probe> <local service binary> <ui project folder>
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { test } from "node:test";
import { desktopSession, localServiceSession, pageHelpers, runProgram, signInLines } from "./harness.mjs";

const [probe, service, uiFolder] = process.argv.slice(2);
const ready = existsSync(service) && existsSync(`${uiFolder}/package.json`) && existsSync(`${uiFolder}/node_modules`);
const session = desktopSession();
const local = ready ? localServiceSession(session, service, uiFolder) : {};
let cashierAccount;
const expected = {};

const must = ({ data, error }) => {
  if (error) throw new Error(error.message);
  return data;
};
const two = (n) => String(n).padStart(2, "0");
const localDay = (t) => {
  const d = new Date(t);
  return `${two(d.getDate())}.${two(d.getMonth() + 1)}.${d.getFullYear()}`;
};
const localClock = (t) => {
  const d = new Date(t);
  return `${two(d.getHours())}:${two(d.getMinutes())}`;
};

// One paid order of a product whose name holds a comma, then a day close by the cashier.
async function makeDay(url, key, accounts) {
  const { createClient } = createRequire(path.resolve(uiFolder, "package.json"))("@supabase/supabase-js");
  const as = async (role) => {
    // Only reads and writes here: no channel is opened, so no socket is needed.
    const client = createClient(url, key, {
      auth: { persistSession: false, autoRefreshToken: false },
      realtime: { transport: class NoSocket {} },
    });
    must(await client.auth.signInWithPassword(accounts[role]));
    return client;
  };
  const [admin, waiter, cashier] = [await as("admin"), await as("waiter"), await as("cashier")];
  const table = must(await admin.from("tables").select("id").limit(1).single());
  const category = must(await admin.from("categories").select("id").limit(1).single());
  const product = must(
    await admin
      .from("products")
      .insert({ category_id: category.id, name: "Limonata, büyük", description: "", price: 45.5, tax_rate: 10, department: "Direct", track_stock: false, current_stock: 0 })
      .select("id")
      .single(),
  );
  const order = must(
    await waiter.rpc("send_order", {
      p_table_id: table.id,
      p_source: "desktop",
      p_customer_id: null,
      p_items: [{ product_id: product.id, quantity: 2, unit_price: 45.5, notes: "" }],
    }),
  );
  const items = must(await cashier.from("order_items").select("id").eq("order_id", order));
  must(
    await cashier.rpc("close_order", {
      p_order_id: order,
      p_discount_percent: 10,
      p_service_charge_percent: 0,
      p_payments: [{ method: "Cash", amount: 81.9 }],
      p_item_ids: items.map((i) => i.id),
    }),
  );
  const closed = must(await cashier.from("orders").select("total_amount, discount_amount").eq("id", order).single());
  const [line] = must(await cashier.from("order_items").select("quantity, total_price").eq("order_id", order));
  expected.report =
    `Rapor Türü,Değer\nToplam Ciro,${closed.total_amount}\nToplam İndirim,${closed.discount_amount}\n\n` +
    `Ürün Satışları\nÜrün,Adet,Tutar\n"Limonata, büyük",${line.quantity},${line.total_price}\n`;

  must(await cashier.rpc("close_business_day", { p_report: { business_day_start: "1970-01-01T00:00:00.000Z" } }));
  const [r] = must(await cashier.from("end_of_day_reports").select("*, waiter:profiles(full_name)"));
  expected.history =
    "Tarih,Başlangıç,Bitiş,Ciro,Nakit,Kredi Kartı,Havale,Kapanan Adisyon,Kapatan Personel\n" +
    [localDay(r.report_date), localClock(r.business_day_start), localClock(r.business_day_end), r.total_revenue,
      r.cash_total, r.card_total, r.transfer_total, r.closed_order_count, r.waiter.full_name].join(",");
}

// Runs in the test, after every file hook: the local service is up by then.
async function prepare() {
  const key = execFileSync(service, ["anon-key", "--data", path.dirname(local.accountsFile)], { encoding: "utf8" }).trim();
  const accounts = Object.fromEntries(
    readFileSync(local.accountsFile, "utf8")
      .split("\n")
      .filter((l) => l.trim() && !l.startsWith("#"))
      .map((l) => {
        const [role, email, password] = l.trim().split(/\s+/);
        return [role, { email, password }];
      }),
  );
  cashierAccount = accounts.cashier;
  await makeDay(local.url, key, accounts);
}

const exportBoth = () => `${pageHelpers}
const noticeText = () => [...document.querySelectorAll('[role="status"]')].map((n) => n.textContent).join("|");
${signInLines(cashierAccount)}
await until(() => document.querySelector('aside nav a[href="/reports"]'));
document.querySelector('aside nav a[href="/reports"]').click();
await until(() => button("CSV İndir"));
button("CSV İndir").click();
await until(() => /Rapor başarıyla kaydedildi!|Kaydetme başarısız/.test(noticeText()));
const reportNotice = noticeText();
document.querySelector('aside nav a[href="/history"]').click();
await until(() => document.querySelector("[data-report]") && !button("CSV İndir").disabled);
button("CSV İndir").click();
button("CSV İndir").click();
return { reportNotice };
`;

test("both exports write the chosen files with the exact bytes", { skip: !ready && "the local service or the interface project is not built" }, async () => {
  await prepare();
  const out = (name) => session.home.file(name);
  const written = (name) => (existsSync(out(name)) ? readFileSync(out(name), "utf8") : null);
  const run = await runProgram(probe, {
    ...session,
    args: ["--ui-folder", local.dist, "--pick", out("rapor.csv"), "--pick", out("gun-1.csv"), "--pick", out("gun-2.csv")],
    script: exportBoth(),
    // The history export raises no notice: the window stays open until both files are there.
    whileOpen: async () => {
      for (let i = 0; i < 300 && !(written("gun-1.csv") === expected.history && written("gun-2.csv") === expected.history); i++) {
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },
  });
  assert.equal(run.code, 0, run.stderr);
  assert.equal(run.result?.ok, true, JSON.stringify(run.result));
  assert.match(run.result.value.reportNotice, /Rapor başarıyla kaydedildi!/);
  const pickers = run.probe.filter((l) => l.startsWith("picker "));
  const now = new Date();
  assert.match(pickers[0], new RegExp(`name=rapor_${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}\\.csv filters=CSV:csv,`));
  assert.match(pickers[1], new RegExp(`name=Gun_Sonu_Raporlari_${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}\\.csv filters=CSV:csv,`));
  assert.equal(pickers.length, 3);
  assert.equal(written("rapor.csv"), expected.report);
  assert.equal(written("gun-1.csv"), expected.history);
  assert.equal(written("gun-2.csv"), expected.history);
});
