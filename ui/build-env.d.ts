// Values fixed when the interface is built (see vite.config.ts).
declare const __BACKEND_URL__: string;
declare const __BACKEND_ANON_KEY__: string;
