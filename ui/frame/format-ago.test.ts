import { describe, expect, it } from 'vitest';
import { formatAgo } from './format-ago';
import { formatAmount, formatLira, toHundredths } from './money';

const now = new Date('2026-06-15T12:00:00Z').getTime();
const ago = (ms: number) => formatAgo(now - ms, now);
const second = 1000;
const minute = 60 * second;
const day = 24 * 60 * minute;

describe('formatAgo', () => {
  it.each([
    [20 * second, 'bir dakikadan az önce'],
    [40 * second, '1 dakika önce'],
    [5 * minute, '5 dakika önce'],
    [44 * minute, '44 dakika önce'],
    [89 * minute, 'yaklaşık 1 saat önce'],
    [100 * minute, 'yaklaşık 2 saat önce'],
    [1 * day, '1 gün önce'],
    [3 * day, '3 gün önce'],
    [30 * day, 'yaklaşık 1 ay önce'],
    [90 * day, '3 ay önce'],
    [365 * day + 30 * day, 'yaklaşık 1 yıl önce'],
    [365 * day + 150 * day, '1 yıldan fazla önce'],
    [365 * day + 300 * day, 'neredeyse 2 yıl önce'],
  ])('%i ms reads %s', (age, text) => {
    expect(ago(age)).toBe(text);
  });

  it('words a moment ahead with " sonra"', () => {
    expect(formatAgo(now + 5 * minute, now)).toBe('5 dakika sonra');
  });
});

describe('money', () => {
  it.each([
    [28.3305, '28.33'],
    [82.5, '82.50'],
    [1500, '1500.00'],
    [-0.5, '-0.50'],
    [0.125, '0.13'],
    [-0.125, '-0.13'],
  ])('%d shows as %s', (amount, text) => {
    expect(formatAmount(amount)).toBe(text);
  });

  it('adds the lira sign after a space', () => {
    expect(formatLira(0)).toBe('0.00 ₺');
  });

  it('counts 1.00 - 0.99 as one hundredth', () => {
    expect(toHundredths(1 - 0.99)).toBe(1);
  });
});
