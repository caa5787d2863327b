// Stand-in until this screen is built.
export function MobileWaiterPage() {
  return <section className="p-6" data-screen="mobile-waiter" />;
}
