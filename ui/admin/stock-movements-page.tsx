// Stand-in until this screen is built.
export function StockMovementsPage() {
  return <section className="p-6" data-screen="stock-movements" />;
}
