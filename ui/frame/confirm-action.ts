/** Asks the web view's own modal yes/no question; the caller runs its step only on yes. */
export function confirmAction(question: string): boolean {
  return window.confirm(question);
}
