import { describe, expect, it } from 'vitest';
import { statusLook } from './table-status';

describe('statusLook', () => {
  it.each<[string | null, string, string]>([
    ['WaitingForBill', 'Hesap İstiyor', 'bg-purple-500/20 text-purple-500 border-purple-500/30'],
    ['Inactive', 'Pasif', 'bg-red-500/20 text-red-500 border-red-500/30'],
    ['Closed', '', 'bg-green-500/20 text-green-500 border-green-500/30'],
    [null, '', 'bg-green-500/20 text-green-500 border-green-500/30'],
    ['toString', '', 'bg-green-500/20 text-green-500 border-green-500/30'],
  ])('%s shows "%s"', (status, label, style) => {
    expect(statusLook(status)).toEqual({ label, style });
  });
});
