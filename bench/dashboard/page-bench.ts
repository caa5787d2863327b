// Loaded into a page by timings.mjs: the dashboard's own read and computation, the same five reads
// as one request each (the form they had before reads were paged), and the five requests alone
// with fetch, each timed inside the page.
import { createClient } from '@supabase/supabase-js';
import { computeDashboardMetrics, FirstBusinessDayStart, readBusinessDayRows } from '../../ui/reports/dashboard-metrics';

declare global {
  interface Window {
    lunaveraDashboardBench: ReturnType<typeof dashboardBench>;
  }
}

function dashboardBench(url: string, key: string) {
  // The same storage key as the interface's client, so this one finds the stored session.
  const client = createClient(url, key, { auth: { autoRefreshToken: false } });
  const token = async () => (await client.auth.getSession()).data.session?.access_token ?? '';

  return {
    /** On a page the interface did not sign in: this client's own session. */
    async signIn(email: string, password: string) {
      const { error } = await client.auth.signInWithPassword({ email, password });
      if (error) throw new Error(error.message);
    },
    /** The dashboard's query function: five reads, each paged through, then the figures. */
    async readAndCompute() {
      const started = performance.now();
      const rows = await readBusinessDayRows(client);
      const read = performance.now();
      const metrics = computeDashboardMetrics(rows);
      const done = performance.now();
      return { total: done - started, read: read - started, compute: done - read, orders: metrics.orderCount };
    },
    /** The same five reads as one request each, without order or range: all they need from a service without a cap. */
    async unpagedReads() {
      const started = performance.now();
      const latest = await client.from('end_of_day_reports').select('business_day_end').order('business_day_end', { ascending: false }).limit(1).maybeSingle();
      const start = (latest.data as { business_day_end?: string } | null)?.business_day_end ?? FirstBusinessDayStart;
      const orders = await client.from('orders').select('id, total_amount, status, created_at, waiter:profiles(full_name)').gte('created_at', start);
      await client.from('payments').select('amount, method, created_at').gte('created_at', start);
      await client.from('order_items').select('id, quantity, product_id, status, products(name), created_at').gte('created_at', start);
      await client.from('tables').select('*', { count: 'exact', head: true }).eq('status', 'WaitingForBill');
      return { total: performance.now() - started, orders: orders.data?.length ?? 0 };
    },
    /** The five requests alone, one after the other, bodies read as JSON. */
    async requestsAlone() {
      const headers = { apikey: key, Authorization: `Bearer ${await token()}` };
      const get = (path: string, extra: Record<string, string> = {}, method = 'GET') =>
        fetch(`${url}/rest/v1/${path}`, { method, headers: { ...headers, ...extra } });
      const started = performance.now();
      const latest = await get('end_of_day_reports?select=business_day_end&order=business_day_end.desc&limit=1', {
        Accept: 'application/vnd.pgrst.object+json',
      });
      const start = latest.ok ? ((await latest.json()) as { business_day_end: string }).business_day_end : FirstBusinessDayStart;
      const since = encodeURIComponent(start);
      const orders = (await (await get(`orders?select=id,total_amount,status,created_at,waiter:profiles(full_name)&created_at=gte.${since}`)).json()) as unknown[];
      await (await get(`payments?select=amount,method,created_at&created_at=gte.${since}`)).json();
      await (await get(`order_items?select=id,quantity,product_id,status,products(name),created_at&created_at=gte.${since}`)).json();
      await get('tables?select=*&status=eq.WaitingForBill', { Prefer: 'count=exact' }, 'HEAD');
      return { total: performance.now() - started, orders: orders.length };
    },
  };
}

export function install(url: string, key: string) {
  window.lunaveraDashboardBench = dashboardBench(url, key);
}
