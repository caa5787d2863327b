// Stand-in until this screen is built.
export function AuditLogPage() {
  return <section className="p-6" data-screen="audit-log" />;
}
