// Stand-in until this screen is built.
export function ReportsPage() {
  return <section className="p-6" data-screen="reports" />;
}
