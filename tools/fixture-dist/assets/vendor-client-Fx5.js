export function client() { return { from: (table) => ({ table }) }; }
