export function toast(text) { return { text, at: "top-right" }; }
