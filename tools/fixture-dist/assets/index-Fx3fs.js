export async function writeTextFile(path, text) {
  return window.__shell.invoke("plugin:fs|write_text_file", text, { path });
}
