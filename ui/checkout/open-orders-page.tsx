import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { channelMarks, Channels } from '../data/channels';
import { markStale } from '../data/query-keys';
import { useRealtimeChannel } from '../data/realtime';
import { openOrdersQuery } from './checkout-reads';
import { OpenOrderCard } from './open-order-card';

export function OpenOrdersPage() {
  const queryClient = useQueryClient();
  const { data: orders = [], isPending } = useQuery(openOrdersQuery(BackendClient));

  useRealtimeChannel(BackendClient, Channels.cashierBoard.name, Channels.cashierBoard.tables, (change) => {
    if (change.eventType === 'INSERT') toast.success('Yeni bir adisyon açıldı!', { icon: '💰' });
    void markStale(queryClient, channelMarks.cashierBoard());
  });

  if (isPending) return <div className="p-6 text-primary">Yükleniyor...</div>;

  return (
    <div className="p-6" data-screen="open-orders">
      <h1 className="text-3xl font-bold">Kasa Paneli</h1>
      <p className="mt-1 text-muted-foreground">Açık adisyonlar ve ödeme işlemleri</p>
      {orders.length === 0 ? (
        <div className="mt-8 rounded-xl border-2 border-dashed border-border p-12 text-center">
          <div className="text-lg font-semibold">Açık adisyon bulunmuyor</div>
          <div className="mt-1 text-muted-foreground">Mevcutta ödeme bekleyen veya devam eden bir masa yok.</div>
        </div>
      ) : (
        <div className="mt-6 grid grid-cols-1 gap-4 md:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
          {orders.map((order) => (
            <OpenOrderCard key={order.id} order={order} />
          ))}
        </div>
      )}
    </div>
  );
}
