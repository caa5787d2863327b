import { describe, expect, it } from 'vitest';
import { emptyStockMovement, planStockMovement } from './stock-movement-plan';
import { stockMovementStyle } from './stock-movement-styles';

const tracked = ['p1'];

describe('stock movement checks', () => {
  it.each([
    ['0', 'p1', 'Geçerli bir miktar girin'],
    ['-2', 'p1', 'Geçerli bir miktar girin'],
    ['', 'p1', 'Geçerli bir miktar girin'],
    ['abc', '', 'Geçerli bir miktar girin'],
    ['2 kasa', 'p1', 'Geçerli bir miktar girin'],
    ['2', '', 'Ürün seçin'],
    ['2', 'gone', 'Ürün bulunamadı'],
  ])('quantity %j of product %j is refused with %s', (quantity, productId, problem) => {
    expect(planStockMovement({ ...emptyStockMovement, quantity, productId }, tracked)).toEqual({ problem });
  });

  it('sends the counted level of an adjustment and the amount of the other types, unrounded', () => {
    expect(
      planStockMovement({ productId: 'p1', quantity: '10', movementType: 'Adjustment', note: 'sayım' }, tracked),
    ).toEqual({ input: { productId: 'p1', type: 'Adjustment', quantity: 10, notes: 'sayım' } });
    for (const quantity of ['0.25', '0,25']) {
      expect(planStockMovement({ ...emptyStockMovement, productId: 'p1', quantity }, tracked)).toEqual({
        input: { productId: 'p1', type: 'In', quantity: 0.25, notes: '' },
      });
    }
  });
});

describe('journal signs', () => {
  it.each([
    ['In', '+', 'Giriş'],
    ['Out', '-', 'Çıkış'],
    ['Waste', '-', 'Fire'],
    ['Adjustment', '', 'Düzeltme'],
    ['Sale', '', ''],
  ])('%s reads %j and %j', (type, sign, label) => {
    expect(stockMovementStyle(type)).toMatchObject({ sign, label });
  });
});
