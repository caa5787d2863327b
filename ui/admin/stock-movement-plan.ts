import type { StockMovementInput } from '../data/operations';
import type { Id, ProductRecord, StockMovementType } from '../data/records';
import { readTypedNumber } from '../frame/form-number';

export type TrackedProduct = Pick<ProductRecord, 'id' | 'name' | 'current_stock' | 'unit' | 'track_stock'>;

export interface StockMovementFields {
  productId: string;
  quantity: string;
  movementType: StockMovementType;
  note: string;
}

export const emptyStockMovement: StockMovementFields = { productId: '', quantity: '', movementType: 'In', note: '' };

/**
 * The screen's checks, in order, before a movement is sent; the service computes the new level
 * from the stored one (`Adjustment` sends the counted level, the journal keeps the difference).
 */
export function planStockMovement(
  fields: StockMovementFields,
  trackedIds: readonly Id[],
): { problem: string } | { input: StockMovementInput } {
  const quantity = readTypedNumber(fields.quantity);
  if (quantity === null || quantity <= 0) return { problem: 'Geçerli bir miktar girin' };
  if (fields.productId === '') return { problem: 'Ürün seçin' };
  if (!trackedIds.includes(fields.productId)) return { problem: 'Ürün bulunamadı' };
  return {
    input: { productId: fields.productId, type: fields.movementType, quantity, notes: fields.note },
  };
}
