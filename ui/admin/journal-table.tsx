import type { ReactNode } from 'react';

/** A table of journal rows under a plain header row; the rows are the children. */
export function JournalTable({ columns, children }: { columns: readonly string[]; children: ReactNode }) {
  return (
    <div className="glass overflow-x-auto rounded-xl">
      <table className="w-full text-left text-sm">
        <thead className="border-b border-border text-muted-foreground">
          <tr>
            {columns.map((column) => (
              <th key={column} className="px-4 py-3 font-medium">
                {column}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}
