/** The code a single-row read answers with when the row count is not one. */
export const NoRowErrorCode = 'PGRST116';

/** Whether an error means "no row" (from `.single()` or `.maybeSingle()`). */
export function isNoRowError(error: unknown): boolean {
  return (
    typeof error === 'object' && error !== null && (error as { code?: unknown }).code === NoRowErrorCode
  );
}

/** The message of a failed call: the error's own text when it carries one (the client's error values are plain objects). */
export function messageOf(error: unknown): string {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' ? message : String(error);
}
