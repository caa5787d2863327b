// The native container's network service, registered as "Network" when the main script loads.
// Its browser implementation is a separate script, fetched only if something outside a native
// platform asked for it, which nothing does.
export { Network as NetworkPlugin } from '@capacitor/network';
