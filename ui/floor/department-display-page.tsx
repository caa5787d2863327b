import type { Department } from '../data/records';

// Stand-in until this screen is built.
export function DepartmentDisplayPage({ departmentName }: { departmentName: Department }) {
  return <section className="p-6" data-screen={`department-display-${departmentName}`} />;
}
