import { Capacitor } from '@capacitor/core';

/** True only inside a native mobile container; false in the desktop program and a browser. */
export function isNativePlatform(): boolean {
  return Capacitor.isNativePlatform();
}
