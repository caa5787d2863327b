// Stand-in until this screen is built.
export function EndOfDayHistoryPage() {
  return <section className="p-6" data-screen="end-of-day-history" />;
}
