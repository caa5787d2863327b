// Stand-in until this screen is built.
export function SettingsPage() {
  return <section className="p-6" data-screen="settings" />;
}
