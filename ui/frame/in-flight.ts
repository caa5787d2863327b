import { useRef, useState } from 'react';

/**
 * Writes that run once at a time per key: a press while its key's write runs is dropped, also a
 * second press that comes before the button has redrawn as disabled. The write shows its own
 * notices; `run` answers whether it succeeded.
 */
export function useInFlight() {
  const running = useRef(new Set<string>());
  const [, redraw] = useState(0);
  const run = async (write: () => Promise<unknown>, key = ''): Promise<boolean> => {
    if (running.current.has(key)) return false;
    running.current.add(key);
    redraw((n) => n + 1);
    try {
      await write();
      return true;
    } catch {
      return false;
    } finally {
      running.current.delete(key);
      redraw((n) => n + 1);
    }
  };
  return { run, isRunning: (key = '') => running.current.has(key) };
}
