export function render(root, parts) { root.textContent = JSON.stringify(parts); }
