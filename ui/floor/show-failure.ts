import toast from 'react-hot-toast';

/** The notice of a failed write: "Hata: " and the service's (or the screen's own) message. */
export function showFailure(error: unknown): void {
  const message = (error as { message?: unknown } | null)?.message;
  toast.error(`Hata: ${typeof message === 'string' ? message : String(error)}`);
}
