// Stand-in until this screen is built.
export function CategoryAdminPage() {
  return <section className="p-6" data-screen="category-admin" />;
}
