import { useEffect, useState } from 'react';
import { NetworkPlugin } from './network-plugin';
import { isNativePlatform } from './platform';

export function NetworkBanner() {
  const [connected, setConnected] = useState(true);
  const nativePlatform = isNativePlatform();

  useEffect(() => {
    if (!nativePlatform) return;
    let live = true;
    void NetworkPlugin.getStatus().then((status) => {
      if (live) setConnected(status.connected);
    });
    const handle = NetworkPlugin.addListener('networkStatusChange', (status) => {
      setConnected(status.connected);
    });
    return () => {
      live = false;
      void handle.then((listener) => listener.remove());
    };
  }, [nativePlatform]);

  if (!nativePlatform || connected) return null;
  return (
    <div
      role="alert"
      className="fixed inset-x-0 top-0 z-[9999] flex items-center justify-center gap-2 bg-destructive px-4 py-2 font-bold text-destructive-foreground"
    >
      <NoSignalSign />
      <span>İnternet Bağlantısı Koptu!</span>
    </div>
  );
}

function NoSignalSign() {
  return (
    <svg viewBox="0 0 24 24" className="h-5 w-5" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden>
      <path d="M2 2l20 20M8.5 16.5a5 5 0 0 1 7 0M5 12.9a10 10 0 0 1 5.2-2.8M19 12.9a10 10 0 0 0-2.3-1.7M2 8.8a15 15 0 0 1 4.2-2.6M22 8.8A15 15 0 0 0 10.7 5M12 20h.01" />
    </svg>
  );
}
