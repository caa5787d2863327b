// Stand-in until this screen is built.
export function DashboardPage() {
  return <section className="p-6" data-screen="dashboard" />;
}
