import { queryOptions, useQuery } from '@tanstack/react-query';
import { format } from 'date-fns';
import { tr } from 'date-fns/locale/tr';
import { BackendClient } from '../data/backend-client';
import { auditLogKeys } from '../data/query-keys';
import type { AuditLogRecord, ProfileRecord } from '../data/records';

type AuditRow = AuditLogRecord & { profiles: Pick<ProfileRecord, 'full_name' | 'role'> | null };

const auditLog = queryOptions({
  queryKey: auditLogKeys.all,
  queryFn: async () => {
    const { data, error } = await BackendClient.from('audit_logs')
      .select('*, profiles(full_name, role)')
      .order('created_at', { ascending: false })
      .limit(100);
    if (error) throw error;
    return (data ?? []) as unknown as AuditRow[];
  },
});

export function AuditLogPage() {
  const log = useQuery(auditLog);
  if (log.isLoading) return <div className="p-6 text-muted-foreground">Yükleniyor...</div>;
  const rows = log.data ?? [];

  return (
    <div lang="tr" className="space-y-6 p-6">
      <header>
        <h1 className="text-2xl font-bold">Sistem Denetim Günlüğü (Audit Logs)</h1>
        <p className="text-muted-foreground">Sistemdeki tüm önemli değişikliklerin detaylı kaydı.</p>
      </header>
      {rows.length === 0 ? (
        <div className="glass rounded-xl p-10 text-center">
          <h3 className="text-lg font-semibold">Henüz Log Bulunmuyor</h3>
          <p className="mx-auto mt-2 max-w-lg text-muted-foreground">
            Sistem henüz herhangi bir kayıt oluşturmadı veya audit log migration dosyası çalıştırılmadı.
          </p>
        </div>
      ) : (
        <div className="glass overflow-x-auto rounded-xl">
          <table className="w-full text-left text-sm">
            <thead className="border-b border-border text-muted-foreground">
              <tr>
                {['Tarih', 'Personel', 'İşlem / Tablo', 'Değişiklik Detayı'].map((column) => (
                  <th key={column} className="px-4 py-3 font-medium">
                    {column}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => (
                <tr key={row.id} className="border-b border-border/50 align-top last:border-0">
                  <td className="px-4 py-3 whitespace-nowrap">
                    {format(new Date(row.created_at), 'dd MMM yyyy HH:mm:ss', { locale: tr })}
                  </td>
                  <td className="px-4 py-3">
                    <div className="font-medium">{row.profiles?.full_name || 'Bilinmeyen Kullanıcı'}</div>
                    <div className="text-xs text-muted-foreground uppercase">{row.profiles?.role}</div>
                  </td>
                  <td className="px-4 py-3">
                    <div className="font-bold">{row.action}</div>
                    <div className="text-xs text-muted-foreground">Tablo: {row.table_name}</div>
                  </td>
                  <td className="px-4 py-3">
                    <pre className="max-w-xl overflow-x-auto rounded-md bg-black/30 p-3 text-xs">
                      {JSON.stringify(row.changes ?? null, null, 2)}
                    </pre>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
