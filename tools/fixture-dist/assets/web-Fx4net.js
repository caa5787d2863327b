export const Network = { getStatus: async () => ({ connected: navigator.onLine }) };
