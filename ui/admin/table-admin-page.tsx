// Stand-in until this screen is built.
export function TableAdminPage() {
  return <section className="p-6" data-screen="table-admin" />;
}
