import { describe, expect, it } from 'vitest';
import { CustomerTagChoices, tagBadge, tagFrame } from './customer-tags';

describe('customer tag look', () => {
  it.each([
    ['VIP', 'VIP', 'bg-orange-500/20 text-orange-500 border-orange-500/30', 'border-orange-500/50! hover:border-orange-500!'],
    ['Blacklist', 'BLACKLIST', 'bg-red-500/20 text-red-500 border-red-500/30', 'border-red-500/50! hover:border-red-500!'],
    ['Regular', 'REGULAR', 'bg-primary/20 text-primary border-primary/30', 'hover:border-primary'],
    ['Friend', 'FRIEND', 'bg-primary/20 text-primary border-primary/30', 'hover:border-primary'],
  ])('%s shows %s with its colours', (tag, text, badge, frame) => {
    expect(tagBadge(tag)).toEqual({ text, className: badge });
    expect(tagFrame(tag)).toBe(frame);
  });

  it.each([[''], [null]])('no tag (%j) shows no badge and the plain frame', (tag) => {
    expect(tagBadge(tag)).toBeNull();
    expect(tagFrame(tag)).toBe('hover:border-primary');
  });

  it('offers the empty choice first, then the three tags', () => {
    expect(CustomerTagChoices.map((choice) => [choice.value, choice.label])).toEqual([
      ['', 'Seçiniz'],
      ['VIP', 'VIP'],
      ['Regular', 'Sürekli Müşteri'],
      ['Blacklist', 'Kara Liste'],
    ]);
  });
});
