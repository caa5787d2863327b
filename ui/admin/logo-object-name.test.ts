import { describe, expect, it } from 'vitest';
import { logoObjectName } from './logo-object-name';

describe('logo object name', () => {
  it.each([
    ['kafe.png', 'logo-0.25.png'],
    ['arma.son.webp', 'logo-0.25.webp'],
    ['logo', 'logo-0.25.logo'],
  ])('%s is stored as %s', (fileName, objectName) => {
    expect(logoObjectName(fileName, 0.25)).toBe(objectName);
  });
});
