/** The code a single-row read answers with when the row count is not one. */
export const NoRowErrorCode = 'PGRST116';

/** Whether an error means "no row" (from `.single()` or `.maybeSingle()`). */
export function isNoRowError(error: unknown): boolean {
  return (
    typeof error === 'object' && error !== null && (error as { code?: unknown }).code === NoRowErrorCode
  );
}
