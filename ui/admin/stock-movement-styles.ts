import type { StockMovementType } from '../data/records';

interface MovementStyle {
  formLabel: string;
  label: string;
  className: string;
  /** `Adjustment` rows carry their own sign. */
  sign: string;
}

export const stockMovementStyles: Record<StockMovementType, MovementStyle> = {
  In: {
    formLabel: 'Giriş (Alım)',
    label: 'Giriş',
    className: 'text-green-500 bg-green-500/10 border-green-500/20',
    sign: '+',
  },
  Out: {
    formLabel: 'Çıkış (Satış Harici)',
    label: 'Çıkış',
    className: 'text-blue-500 bg-blue-500/10 border-blue-500/20',
    sign: '-',
  },
  Waste: {
    formLabel: 'Fire / Ziyan',
    label: 'Fire',
    className: 'text-red-500 bg-red-500/10 border-red-500/20',
    sign: '-',
  },
  Adjustment: {
    formLabel: 'Düzeltme (Eşitleme)',
    label: 'Düzeltme',
    className: 'text-orange-500 bg-orange-500/10 border-orange-500/20',
    sign: '',
  },
};

const unknownType: MovementStyle = { formLabel: '', label: '', className: '', sign: '' };

/** A stored type outside the four shows an empty, uncoloured badge and no sign. */
export function stockMovementStyle(type: string): MovementStyle {
  return Object.hasOwn(stockMovementStyles, type) ? stockMovementStyles[type as StockMovementType] : unknownType;
}
