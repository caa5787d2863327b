import { useQuery } from '@tanstack/react-query';
import { format } from 'date-fns';
import { tr } from 'date-fns/locale/tr';
import { auditLogKeys } from '../data/query-keys';
import type { AuditLogRecord, ProfileRecord } from '../data/records';
import { EmptyCard } from '../frame/record-list-page';
import { JournalTable } from './journal-table';
import { newestRowsQuery } from './newest-rows';

type AuditRow = AuditLogRecord & { profiles: Pick<ProfileRecord, 'full_name' | 'role'> | null };

const auditLog = newestRowsQuery<AuditRow>(auditLogKeys.all, 'audit_logs', '*, profiles(full_name, role)');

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
        <EmptyCard
          heading="Henüz Log Bulunmuyor"
          text="Sistem henüz herhangi bir kayıt oluşturmadı veya audit log migration dosyası çalıştırılmadı."
        />
      ) : (
        <JournalTable columns={['Tarih', 'Personel', 'İşlem / Tablo', 'Değişiklik Detayı']}>
          {rows.map((row) => (
            <tr key={row.id} className="border-b border-border/50 align-top last:border-0">
              <td className="px-4 py-3 whitespace-nowrap">
                {format(new Date(row.created_at), 'dd MMM yyyy HH:mm:ss', { locale: tr })}
              </td>
              <td className="px-4 py-3">
                <div className="font-medium">{row.profiles?.full_name || 'Bilinmeyen Kullanıcı'}</div>
                <div lang="en" className="text-xs text-muted-foreground uppercase">
                  {row.profiles?.role}
                </div>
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
        </JournalTable>
      )}
    </div>
  );
}
