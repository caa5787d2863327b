// Stand-in until this screen is built.
export function AreaAdminPage() {
  return <section className="p-6" data-screen="area-admin" />;
}
