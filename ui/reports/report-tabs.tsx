import type { ReactNode } from 'react';

export type ReportTab = 'revenue' | 'products' | 'staff';

const tabs: readonly { tab: ReportTab; label: string }[] = [
  { tab: 'revenue', label: 'Genel Ciro & Ödemeler' },
  { tab: 'products', label: 'En Çok Satanlar' },
  { tab: 'staff', label: 'Personel Performansı' },
];

/** The tab row; the staff tab only for administrators; `children` close the row. */
export function ReportTabs({
  tab,
  onTab,
  withStaff,
  children,
}: {
  tab: ReportTab;
  onTab: (tab: ReportTab) => void;
  withStaff: boolean;
  children: ReactNode;
}) {
  return (
    <div role="tablist" className="flex items-center gap-1 border-b border-border">
      {tabs
        .filter((entry) => withStaff || entry.tab !== 'staff')
        .map((entry) => (
          <button
            key={entry.tab}
            type="button"
            role="tab"
            aria-selected={tab === entry.tab}
            onClick={() => onTab(entry.tab)}
            className={`-mb-px border-b-2 px-4 py-2.5 text-sm font-medium ${
              tab === entry.tab ? 'border-primary text-primary' : 'border-transparent text-muted-foreground hover:text-foreground'
            }`}
          >
            {entry.label}
          </button>
        ))}
      {children}
    </div>
  );
}
