// Stand-in until this screen is built.
export function CheckoutPage() {
  return <section className="p-6" data-screen="checkout" />;
}
