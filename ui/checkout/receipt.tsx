// A printable receipt. Every style sits on its own elements, so the markup prints as it is
// when copied into a print frame that has none of the application's style sheets.
import type { CSSProperties } from 'react';
import { PaymentMethodLabels, receiptValues, type ReceiptData } from './receipt-values';

function ReceiptRow({ left, right }: { left: string; right: string }) {
  return (
    <div style={{ display: 'flex', alignItems: 'flex-start', fontSize: '11px', fontWeight: 'normal', lineHeight: 1.3, marginBottom: '2px' }}>
      <span style={{ flex: 1, wordBreak: 'break-all', marginRight: '4px' }}>{left}</span>
      <span style={{ whiteSpace: 'nowrap', textAlign: 'right', minWidth: '50px' }}>{right}</span>
    </div>
  );
}

function ReceiptDashedRule() {
  return <div style={{ borderTop: '1px dashed #000', margin: '6px 0' }} />;
}

function ReceiptSolidRule() {
  return <div style={{ borderTop: '2px solid #000', margin: '6px 0' }} />;
}

const small: CSSProperties = { fontSize: '10px' };
const centred: CSSProperties = { textAlign: 'center' };

export function Receipt(props: ReceiptData & { now?: Date }) {
  const { order, settings, payments = [], receiptType = 'cashier' } = props;
  const v = receiptValues(props, props.now ?? new Date());
  const customer = !v.isStation;
  const waiter = props.waiterName || order.waiter?.full_name;
  const areaName = order.tables?.areas?.name;
  const discountPercent = props.discountPercent ?? 0;
  const serviceChargePercent = props.serviceChargePercent ?? 0;

  return (
    <div
      id="print-container"
      data-receipt-type={receiptType}
      style={{
        width: v.contentWidth,
        margin: '0 auto',
        padding: '4mm 3mm',
        color: '#000',
        background: '#fff',
        fontFamily: "'Courier New', Courier, monospace",
        fontSize: '11px',
        lineHeight: 1.4,
      }}
    >
      {customer && settings?.logo_url ? (
        <div style={{ ...centred, marginBottom: '6px' }}>
          <img src={settings.logo_url} alt="Logo" style={{ maxWidth: '60px', maxHeight: '60px', objectFit: 'contain' }} />
        </div>
      ) : null}
      <div style={{ ...centred, fontWeight: 'bold', fontSize: '14px', letterSpacing: '1px' }}>{v.businessName}</div>
      {settings?.business_address ? <div style={{ ...centred, ...small, marginTop: '2px' }}>{settings.business_address}</div> : null}
      {settings?.business_phone ? <div style={{ ...centred, ...small }}>Tel: {settings.business_phone}</div> : null}
      {settings?.business_tax_no ? <div style={{ ...centred, ...small }}>VKN: {settings.business_tax_no}</div> : null}
      <div
        style={{
          ...centred,
          fontWeight: 'bold',
          fontSize: '11px',
          letterSpacing: '2px',
          marginTop: '6px',
          borderTop: '2px solid #000',
          borderBottom: '2px solid #000',
          padding: '3px 0',
        }}
      >
        {v.title}
      </div>

      <div style={{ marginTop: '6px' }}>
        <ReceiptRow left="Adisyon No:" right={`#${v.billNumber}`} />
        <ReceiptRow left="Masa:" right={order.tables?.name || '-'} />
        {areaName ? <ReceiptRow left="Alan:" right={areaName} /> : null}
        {waiter ? <ReceiptRow left="Garson:" right={waiter} /> : null}
        <ReceiptRow left="Tarih:" right={v.openedAt} />
        <ReceiptRow left="Yazdırma:" right={v.printedAt} />
      </div>
      <ReceiptDashedRule />

      <div style={{ display: 'flex', fontSize: '10px', fontWeight: 'bold', marginBottom: '3px' }}>
        <span style={{ flex: 1 }}>ÜRÜN</span>
        <span style={{ width: '20px', textAlign: 'center' }}>AD</span>
        {customer ? <span style={{ width: '55px', textAlign: 'right' }}>TUTAR</span> : null}
      </div>
      <ReceiptDashedRule />

      {v.listedItems.length === 0 ? (
        <div style={{ ...centred, ...small, margin: '6px 0' }}>Bu bölüme ait ürün yok.</div>
      ) : null}
      {v.listedItems.map((item) => (
        <div key={item.id} style={{ fontSize: '11px', marginBottom: '3px' }}>
          <div style={{ display: 'flex', alignItems: 'flex-start' }}>
            <span style={{ flex: 1, wordBreak: 'break-all', lineHeight: 1.3 }}>{item.products?.name || 'Ürün'}</span>
            <span style={{ width: '20px', textAlign: 'center', fontWeight: 'bold' }}>{item.quantity}</span>
            {customer ? (
              <span style={{ width: '55px', textAlign: 'right', fontWeight: 'bold' }}>{v.money(item.total_price)}</span>
            ) : null}
          </div>
          {customer && item.quantity > 1 ? (
            <div style={{ fontSize: '9px', color: '#555', paddingLeft: '2px' }}>
              {item.quantity} x {v.money(item.unit_price)}
            </div>
          ) : null}
        </div>
      ))}
      <ReceiptDashedRule />

      {customer ? (
        <>
          <ReceiptRow left="Ara Toplam:" right={v.money(props.rawSubtotal ?? 0)} />
          {v.taxRate > 0 ? <ReceiptRow left={`KDV (%${v.taxRate}):`} right={v.money(v.vatAmount)} /> : null}
          {serviceChargePercent > 0 ? (
            <ReceiptRow left={`Servis (%${serviceChargePercent}):`} right={`+${v.money(props.serviceChargeAmount ?? 0)}`} />
          ) : null}
          {discountPercent > 0 ? (
            <ReceiptRow left={`İndirim (%${discountPercent}):`} right={`-${v.money(props.discountAmount ?? 0)}`} />
          ) : null}
          <ReceiptSolidRule />
          <div style={{ display: 'flex', justifyContent: 'space-between', fontWeight: 'bold', fontSize: '14px', margin: '4px 0' }}>
            <span>GENEL TOPLAM:</span>
            <span>{v.money(props.finalTotal ?? 0)}</span>
          </div>
          <ReceiptDashedRule />
          {payments.length > 0 ? (
            <>
              <div style={{ fontSize: '10px', fontWeight: 'bold', marginBottom: '3px' }}>ÖDEME DETAYI:</div>
              {payments.map((payment, index) => (
                <ReceiptRow
                  key={index}
                  left={PaymentMethodLabels[payment.method] ?? payment.method}
                  right={v.money(payment.amount)}
                />
              ))}
              <ReceiptDashedRule />
            </>
          ) : null}
        </>
      ) : null}

      <div style={{ ...centred, fontSize: '10px', lineHeight: 1.6, marginTop: '10px' }}>
        {customer ? (
          <>
            <div style={{ fontWeight: 'bold' }}>Bizi tercih ettiğiniz için</div>
            <div style={{ fontWeight: 'bold' }}>teşekkür ederiz!</div>
            <div style={{ marginTop: '4px' }}>İyi eğlenceler dileriz ☀️</div>
          </>
        ) : (
          <>
            <div style={{ fontWeight: 'bold' }}>Lütfen kontrol ediniz.</div>
            <div style={{ fontSize: '9px', marginTop: '4px' }}>{v.printedAt}</div>
          </>
        )}
      </div>
      <div style={{ marginTop: '10px', borderTop: '1px dashed #000', paddingTop: '3px', ...centred, fontSize: '8px', color: '#666' }}>
        ✂ ─────────────────────
      </div>
    </div>
  );
}
