// Stand-in until this screen is built.
export function ReservationsPage() {
  return <section className="p-6" data-screen="reservations" />;
}
