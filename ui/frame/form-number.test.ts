import { describe, expect, it } from 'vitest';
import { NotANumber, numberText, readCount, readTypedNumber, readWholeNumber, unreadableNumber } from './form-number';

describe('numbers read from form fields', () => {
  it.each([
    ['12,50', 12.5],
    ['12.50', 12.5],
    [' 90,5 ', 90.5],
    ['7', 7],
    ['-0,5', -0.5],
    ['+3', 3],
    [',5', 0.5],
    ['5,', 5],
    ['0', 0],
    ['', null],
    ['   ', null],
    ['abc', null],
    ['12abc', null],
    ['1.250,50', null],
    ['1 250', null],
    ['12,5,0', null],
    ['1e3', null],
    ['--1', null],
    [',', null],
  ])('%j reads as %j', (text, expected) => {
    expect(readTypedNumber(text)).toBe(expected);
  });

  it.each([
    ['4', 4],
    ['1000', 1000],
    ['0', null],
    ['-2', null],
    ['2,5', null],
    ['2,0', 2],
    ['', null],
  ])('a count of %j is %j', (text, expected) => {
    expect(readCount(text)).toBe(expected);
  });

  it('refuses only a field that holds text it cannot read', () => {
    expect(unreadableNumber(['12,50', '', '  ', '0'])).toBeNull();
    expect(unreadableNumber(['12,50', 'on iki'])).toBe(NotANumber);
    expect(unreadableNumber(['2,5'], readCount)).toBe(NotANumber);
    expect(unreadableNumber([''], readCount)).toBeNull();
  });

  it.each([
    ['2.7', 0, 2],
    ['-3', 0, -3],
    ['12abc', 0, 12],
    ['', 0, 0],
    ['abc', 7, 7],
  ])('whole number of %j (fallback %i) is %i', (text, fallback, expected) => {
    expect(readWholeNumber(text, fallback)).toBe(expected);
  });

  it('writes a stored number back as its text, empty or the given text when none is stored', () => {
    expect(numberText(0)).toBe('0');
    expect(numberText(null)).toBe('');
    expect(numberText(null, '0')).toBe('0');
  });
});
