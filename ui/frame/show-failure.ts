import toast from 'react-hot-toast';
import { messageOf } from '../data/errors';

/** The notice of a failed write: "Hata: " and the service's (or the screen's own) message. */
export function showFailure(error: unknown): void {
  toast.error(`Hata: ${messageOf(error)}`);
}
