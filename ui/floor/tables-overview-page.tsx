// Stand-in until this screen is built.
export function TablesOverviewPage() {
  return <section className="p-6" data-screen="tables-overview" />;
}
