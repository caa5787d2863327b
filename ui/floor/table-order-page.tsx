// Stand-in until this screen is built.
export function TableOrderPage() {
  return <section className="p-6" data-screen="table-order" />;
}
