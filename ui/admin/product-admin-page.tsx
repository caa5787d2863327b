// Stand-in until this screen is built.
export function ProductAdminPage() {
  return <section className="p-6" data-screen="product-admin" />;
}
