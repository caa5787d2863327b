import { describe, expect, it } from 'vitest';
import { numberText, readCount, readDecimal, readWholeNumber } from './form-number';

describe('numbers read from form fields', () => {
  it.each([
    ['2.7', 0, 2],
    ['-3', 0, -3],
    ['12abc', 0, 12],
    ['', 0, 0],
    ['abc', 7, 7],
  ])('whole number of %j (fallback %i) is %i', (text, fallback, expected) => {
    expect(readWholeNumber(text, fallback)).toBe(expected);
  });

  it.each([
    ['2.75', 2.75],
    ['-0.5', -0.5],
    ['1e3', 1000],
    ['.5', 0.5],
    ['', 0],
    ['x1', 0],
  ])('decimal of %j is %d', (text, expected) => {
    expect(readDecimal(text, 0)).toBe(expected);
  });

  it.each([
    ['4', 4],
    ['0', 1],
    ['', 1],
    ['2.9', 2],
  ])('capacity of %j is %i', (text, expected) => {
    expect(readCount(text, 1)).toBe(expected);
  });

  it('writes a stored number back as its text, empty or the given text when none is stored', () => {
    expect(numberText(0)).toBe('0');
    expect(numberText(null)).toBe('');
    expect(numberText(null, '0')).toBe('0');
  });
});
