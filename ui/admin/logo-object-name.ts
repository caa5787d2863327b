/** The image types the logo bucket takes; the picker offers only these. */
export const LogoImageTypes = 'image/png,image/jpeg,image/gif,image/webp';

/** "logo-", a random number in [0, 1), a point and the extension: the part after the last point. */
export function logoObjectName(fileName: string, random: number): string {
  const extension = fileName.slice(fileName.lastIndexOf('.') + 1);
  return `logo-${random}.${extension}`;
}
