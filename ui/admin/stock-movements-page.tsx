import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { format } from 'date-fns';
import { tr } from 'date-fns/locale/tr';
import { useState } from 'react';
import toast from 'react-hot-toast';
import { ActiveRowFilter } from '../data/active-rows';
import { BackendClient } from '../data/backend-client';
import { callRecordStockMovement, type StockMovementInput } from '../data/operations';
import { markStale, stockKeys, writeMarks } from '../data/query-keys';
import type { StockMovementRecord } from '../data/records';
import { EmptyCard } from '../frame/record-list-page';
import { JournalTable } from './journal-table';
import { newestRowsQuery } from './newest-rows';
import { StockMovementForm } from './stock-movement-form';
import {
  emptyStockMovement,
  planStockMovement,
  type StockMovementFields,
  type TrackedProduct,
} from './stock-movement-plan';
import { stockMovementStyle } from './stock-movement-styles';
import { readAllRows } from '../data/read-rows';
import { showFailure } from '../frame/show-failure';

type MovementRow = StockMovementRecord & { products: { name: string; unit: string | null } | null };

const trackedProducts = queryOptions({
  queryKey: stockKeys.trackedProducts,
  queryFn: () =>
    readAllRows<TrackedProduct>(() =>
      BackendClient.from('products')
        .select('id, name, current_stock, unit, track_stock')
        .eq('track_stock', true)
        .or(ActiveRowFilter),
    ),
});

const movements = newestRowsQuery<MovementRow>(stockKeys.movements, 'stock_movements', '*, products(name, unit)');

export function StockMovementsPage() {
  const queryClient = useQueryClient();
  const journal = useQuery(movements);
  const tracked = useQuery(trackedProducts);
  const [formOpen, setFormOpen] = useState(false);
  const [fields, setFields] = useState<StockMovementFields>(emptyStockMovement);

  const record = useMutation({
    mutationFn: async (input: StockMovementInput) => {
      const { error } = await callRecordStockMovement(BackendClient, input);
      if (error) throw new Error(error.message);
    },
    onSuccess: () => {
      void markStale(queryClient, writeMarks.recordStockMovement());
      toast.success('Stok hareketi başarıyla eklendi');
      setFormOpen(false);
      setFields(emptyStockMovement);
    },
    onError: showFailure,
  });

  const submit = () => {
    const plan = planStockMovement(
      fields,
      (tracked.data ?? []).map((product) => product.id),
    );
    if ('problem' in plan) showFailure(plan.problem);
    else record.mutate(plan.input);
  };

  if (journal.isLoading) return <div className="p-6 text-muted-foreground">Yükleniyor...</div>;
  const rows = journal.data ?? [];

  return (
    <div lang="tr" className="space-y-6 p-6">
      <header className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold">Stok Hareketleri</h1>
          <p className="text-muted-foreground">Ürünlerin depo girişleri, fireleri ve düzeltmeleri.</p>
        </div>
        {!formOpen && (
          <button
            type="button"
            onClick={() => setFormOpen(true)}
            className="rounded-md bg-primary px-4 py-2 font-semibold text-primary-foreground"
          >
            + Yeni Hareket Ekle
          </button>
        )}
      </header>

      {formOpen && (
        <StockMovementForm
          fields={fields}
          onChange={setFields}
          products={tracked.data ?? []}
          recording={record.isPending}
          onCancel={() => setFormOpen(false)}
          onSubmit={submit}
        />
      )}

      {rows.length === 0 ? (
        <EmptyCard
          heading="Henüz stok hareketi yok"
          text="Sisteme stok takipli ürün ekledikten sonra giriş-çıkış hareketlerini buradan yapabilirsiniz."
        />
      ) : (
        <JournalTable columns={['Tarih', 'İşlem', 'Ürün', 'Miktar', 'Not']}>
          {rows.map((row) => {
            const style = stockMovementStyle(row.type);
            return (
              <tr key={row.id} className="border-b border-border/50 last:border-0">
                <td className="px-4 py-3 whitespace-nowrap">
                  {format(new Date(row.created_at), 'dd MMM yyyy HH:mm', { locale: tr })}
                </td>
                <td className="px-4 py-3">
                  <span className={`rounded-full border px-2 py-0.5 text-xs uppercase ${style.className}`}>
                    {style.label}
                  </span>
                </td>
                <td className="px-4 py-3">{row.products?.name}</td>
                <td className="px-4 py-3 font-semibold whitespace-nowrap">
                  {style.sign}
                  {row.quantity} {row.products?.unit}
                </td>
                <td className="max-w-xs truncate px-4 py-3 text-muted-foreground">{row.notes}</td>
              </tr>
            );
          })}
        </JournalTable>
      )}
    </div>
  );
}
