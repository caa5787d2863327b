// Stand-in until the page-side file-system functions land.
export async function writeTextFile(): Promise<void> {}
