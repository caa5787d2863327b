// Stand-in until this screen is built.
export function OpenOrdersPage() {
  return <section className="p-6" data-screen="open-orders" />;
}
