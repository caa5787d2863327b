// Stand-in until this screen is built.
export function CustomersPage() {
  return <section className="p-6" data-screen="customers" />;
}
